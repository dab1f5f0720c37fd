# One INTERFACE target carries the flags every library, program and test is built with.
add_library(quorvane_flags INTERFACE)
target_compile_features(quorvane_flags INTERFACE cxx_std_20)
target_compile_options(quorvane_flags INTERFACE -Wall -Wextra -pedantic -Wno-missing-field-initializers)
target_compile_definitions(quorvane_flags INTERFACE
  QT_NO_CONTEXTLESS_CONNECT
  QT_NO_KEYWORDS
  QT_USE_QSTRINGBUILDER
  QT_DISABLE_DEPRECATED_BEFORE=0x060400)
