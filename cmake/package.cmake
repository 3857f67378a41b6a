# Install rules and packages: the shared library with its soname, the one header, a
# pkg-config file and a CMake package for hosts, and Debian packages built with CPack.
# The library's own dependencies stay private: a host links only libcalvcore.
include(CMakePackageConfigHelpers)

set(CALV_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/calvcore)

install(TARGETS calvcore EXPORT calvcoreTargets
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT runtime NAMELINK_COMPONENT development
        PUBLIC_HEADER DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/calvcore COMPONENT development)
install(EXPORT calvcoreTargets NAMESPACE calvcore:: DESTINATION ${CALV_CMAKE_DIR} COMPONENT development)

# find_package(calvcore): the imported target calvcore::calvcore. While the major version
# stays the same, exports are only added, so any newer minor version satisfies a request.
configure_package_config_file(cmake/calvcoreConfig.cmake.in ${CMAKE_CURRENT_BINARY_DIR}/calvcoreConfig.cmake
                              INSTALL_DESTINATION ${CALV_CMAKE_DIR})
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/calvcoreConfigVersion.cmake
                                 COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/calvcoreConfig.cmake ${CMAKE_CURRENT_BINARY_DIR}/calvcoreConfigVersion.cmake
        DESTINATION ${CALV_CMAKE_DIR} COMPONENT development)

# pkg-config: the prefix is found from the file's own place, so the package also works
# unpacked under another root.
file(RELATIVE_PATH CALV_PC_TO_PREFIX /root/${CMAKE_INSTALL_LIBDIR}/pkgconfig /root)
configure_file(cmake/calvcore.pc.in ${CMAKE_CURRENT_BINARY_DIR}/calvcore.pc @ONLY)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/calvcore.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig
        COMPONENT development)

# Debian packages, as Debian names libraries: libcalvcore0 holds the shared object (its
# dependencies read off the binary by dpkg-shlibdeps), libcalvcore-dev the header, the
# development link and the pkg-config and CMake files.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME calvcore)
set(CPACK_PACKAGE_VENDOR "calvcore")
set(CPACK_PACKAGE_CONTACT "calvcore developers <calvcore@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "painting engine: 16-bit layers, brushes, effects, behind a C API")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_COMPONENTS_ALL runtime development)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_RUNTIME_PACKAGE_NAME libcalvcore${PROJECT_VERSION_MAJOR})
set(CPACK_DEBIAN_RUNTIME_PACKAGE_SECTION libs)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_NAME libcalvcore-dev)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_DEPENDS "libcalvcore${PROJECT_VERSION_MAJOR} (= ${PROJECT_VERSION})")
set(CPACK_COMPONENT_RUNTIME_DESCRIPTION "calvcore painting engine: shared library")
set(CPACK_COMPONENT_DEVELOPMENT_DESCRIPTION "calvcore painting engine: header, pkg-config and CMake files")
include(CPack)
