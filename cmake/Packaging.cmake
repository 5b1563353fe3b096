# The Debian package: both programs, vornsum's man page and bash completion,
# the desktop entry, the icon and the AppStream metainfo, with the copyright
# file and changelog that Debian's policy asks for. `cpack -G DEB` in the
# build folder (or scripts/package.sh) writes it.

set(VORN_PACKAGE_NAME vorn-checksum-verifier)
set(VORN_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/${VORN_PACKAGE_NAME})

# Debian installs manuals and changelogs compressed, without time stamps.
find_program(GZIP_PROGRAM gzip REQUIRED)
configure_file(packaging/changelog ${CMAKE_CURRENT_BINARY_DIR}/changelog @ONLY)
foreach(source IN ITEMS ${CMAKE_CURRENT_SOURCE_DIR}/cli/vornsum.1
                        ${CMAKE_CURRENT_SOURCE_DIR}/packaging/VornChecksumVerifier.1
                        ${CMAKE_CURRENT_BINARY_DIR}/changelog)
    get_filename_component(name ${source} NAME)
    add_custom_command(OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/${name}.gz
                       COMMAND ${GZIP_PROGRAM} -9nc ${source} > ${CMAKE_CURRENT_BINARY_DIR}/${name}.gz
                       DEPENDS ${source} VERBATIM)
endforeach()
add_custom_target(compressed_docs ALL
                  DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/vornsum.1.gz
                          ${CMAKE_CURRENT_BINARY_DIR}/VornChecksumVerifier.1.gz
                          ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz)

install(FILES ${CMAKE_CURRENT_BINARY_DIR}/vornsum.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES cli/vornsum.bash DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions
        RENAME vornsum)
install(FILES packaging/copyright ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz
        DESTINATION ${VORN_DOC_DIR})
if(NOT VORN_ENGINE_ONLY)
    set(VORN_METAINFO example.tobrenn.VornChecksumVerifier.metainfo.xml)
    configure_file(packaging/${VORN_METAINFO} ${CMAKE_CURRENT_BINARY_DIR}/${VORN_METAINFO} @ONLY)
    install(FILES ${CMAKE_CURRENT_BINARY_DIR}/${VORN_METAINFO}
            DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
    install(FILES ${CMAKE_CURRENT_BINARY_DIR}/VornChecksumVerifier.1.gz
            DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${VORN_PACKAGE_NAME})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR ${VORN_AUTHOR})
set(CPACK_PACKAGE_CONTACT "${VORN_AUTHOR} <packages@tobrenn.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "check files against their published checksums")
set(CPACK_PACKAGE_DESCRIPTION
    "The Vorn Checksum verifier is a small window: pick a downloaded file and
one of 25 hash algorithms, paste the checksum its publisher printed, and
see at once whether the two agree.

vornsum does the same on the command line in the manner of sha256sum:
it prints checksums and checks SHA256SUMS, MD5SUMS, b2sums.txt and the
other checksum files that publishers and the coreutils tools write, also
with SHA-3, BLAKE2 and BLAKE3.")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${VORN_MAKER_WEB_ADDRESS})
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Signatures of checksum files are checked by gpgv (Priority: important).
set(CPACK_DEBIAN_PACKAGE_DEPENDS gpgv)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
