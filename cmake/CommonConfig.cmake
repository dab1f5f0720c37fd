# One INTERFACE target carries the flags every library, program and test is built with.
add_library(quorvane_flags INTERFACE)
target_compile_features(quorvane_flags INTERFACE cxx_std_20)
# -Wnon-virtual-dtor: view interfaces and engines are deleted through their bases;
# -Woverloaded-virtual: a window's override with the wrong signature hides Qt's instead of
# replacing it; -Wcast-qual: a cast that drops const writes what a caller handed in read-only.
target_compile_options(quorvane_flags INTERFACE -Wall -Wextra -pedantic -Wno-missing-field-initializers
                                                -Wnon-virtual-dtor -Woverloaded-virtual -Wcast-qual)
target_compile_definitions(quorvane_flags INTERFACE
  QT_NO_CONTEXTLESS_CONNECT
  QT_NO_KEYWORDS
  QT_USE_QSTRINGBUILDER
  QT_DISABLE_DEPRECATED_BEFORE=0x060400)
