# What an installed Quorvane needs beyond the program and its desktop entry, and the Debian
# package made of it by CPack ("cpack -G DEB" in a build directory, or scripts/package.sh).

set(QRVN_METAINFO_ID net.quorvane.Quorvane)
set(QRVN_PACKAGE_MAINTAINER "Quorvane maintainers <maintainers@quorvane.net>")
# The changelog entry's date: SOURCE_DATE_EPOCH when set, else the last commit's, so that the
# same commit gives the same text (and a rebuild does not remake it).
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  execute_process(COMMAND git -C ${CMAKE_SOURCE_DIR} log -1 --format=%ct
                  OUTPUT_VARIABLE commit_time OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET RESULT_VARIABLE rc)
  if(rc EQUAL 0 AND commit_time MATCHES "^[0-9]+$")
    set(ENV{SOURCE_DATE_EPOCH} ${commit_time})
  endif()
endif()
string(TIMESTAMP QRVN_PACKAGE_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)

set(QRVN_PACKAGE_FILES ${CMAKE_BINARY_DIR}/package-files)
configure_file(resources/${QRVN_METAINFO_ID}.metainfo.xml.in
               ${QRVN_PACKAGE_FILES}/${QRVN_METAINFO_ID}.metainfo.xml @ONLY)
configure_file(resources/quorvane.1.in ${QRVN_PACKAGE_FILES}/quorvane.1 @ONLY)
configure_file(resources/debian/changelog.in ${QRVN_PACKAGE_FILES}/changelog @ONLY)
# gzip -n leaves the name and time out of the header: the same text gives the same bytes.
set(QRVN_GZIPPED)
foreach(file quorvane.1 changelog)
  add_custom_command(OUTPUT ${QRVN_PACKAGE_FILES}/${file}.gz
    COMMAND sh -c "gzip -9n -c \"$1\" > \"$1.gz\"" sh ${QRVN_PACKAGE_FILES}/${file}
    DEPENDS ${QRVN_PACKAGE_FILES}/${file} VERBATIM)
  list(APPEND QRVN_GZIPPED ${QRVN_PACKAGE_FILES}/${file}.gz)
endforeach()
add_custom_target(package_files ALL DEPENDS ${QRVN_GZIPPED})

install(FILES ${QRVN_PACKAGE_FILES}/${QRVN_METAINFO_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${QRVN_PACKAGE_FILES}/quorvane.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES resources/debian/copyright ${QRVN_PACKAGE_FILES}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/quorvane)

# The package: everything above except the capability, which its post-install script sets on
# the installed file (capabilities do not survive packing).
set(CPACK_GENERATOR DEB)
set(CPACK_INSTALL_CMAKE_PROJECTS "${CMAKE_BINARY_DIR};Quorvane;Program;/")
set(CPACK_PACKAGE_NAME quorvane)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Quorvane maintainers")
set(CPACK_PACKAGE_CONTACT ${QRVN_PACKAGE_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "LAN scanner: every device that answers on a /24 network")
set(CPACK_PACKAGE_DESCRIPTION "Quorvane scans a /24 network and lists every host that answers ICMP echo,
with its round-trip time, MAC address, NIC vendor, open management ports
and DNS name. Hosts can be classified by type, grouped, saved as reports,
CSV or JSON, compared with the last scan, summarised and e-mailed.

A command line (quorvane --scan) runs the same scan without a window.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES TRUE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${QRVN_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "http://www.quorvane.net/")
# The libraries' packages from dpkg-shlibdeps; setcap for the post-install script; the icon
# engine plugin that draws the SVG icons and the SQL drivers of the scan history (plugins, so
# dpkg-shlibdeps cannot see them).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libcap2-bin, libqt6svg6, libqt6sql6-sqlite, libqt6sql6-psql")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${CMAKE_SOURCE_DIR}/resources/debian/postinst)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION TRUE)
include(CPack)
