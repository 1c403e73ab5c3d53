# The Debian package, made by CPack from the install rules above:
#   cpack --config <build>/CPackConfig.cmake -G DEB
# scripts/package.sh does that and also writes the tar.gz archive.

# Debian wants the copyright notice and a changelog in the package's doc folder;
# both are written here from the one version in project().
# They and lintian's notes go into a component of their own, which the archive
# leaves out.
install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/copyright DESTINATION ${ZORLUP_DOC_DIR} COMPONENT debian)
configure_file(changelog.in ${CMAKE_CURRENT_BINARY_DIR}/changelog @ONLY)
zorlup_gzip(${CMAKE_CURRENT_BINARY_DIR}/changelog changelog compressed_changelog)
add_custom_target(ZorlupChangelog ALL DEPENDS ${compressed_changelog})
install(FILES ${compressed_changelog} DESTINATION ${ZORLUP_DOC_DIR} COMPONENT debian)
install(FILES lintian-overrides DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides
    RENAME zorlup-fx COMPONENT debian)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zorlup-fx)
set(CPACK_PACKAGE_VENDOR Zorlup)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGE_CONTACT "${ZORLUP_MAINTAINER}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES TRUE)
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/packages)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${ZORLUP_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${PROJECT_HOMEPAGE_URL}")
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Run-time dependencies come from the libraries the binaries link, as
# dpkg-shlibdeps finds them, not from a hand-kept list.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# JUCE opens the X11 libraries at run time (dlopen) for the editor and the
# standalone window, so dpkg-shlibdeps cannot see them; they are added by hand.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libx11-6, libxext6, libxcursor1, libxinerama1, libxrender1, libxrandr2")
# The editor draws its text with whatever fonts the system has; a desktop has
# some, a bare system may not.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-dejavu-core")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# The synopsis is the project's description; CPack indents these lines and
# turns the empty one into the control file's paragraph break.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Zorlup FX runs stereo audio through three character stages: Melt (a swept
delay and a closing lowpass), Grime (saturation, fewer bits and a lower
sample rate) and Abyss (a dark, pre-delayed reverb), with a dry/wet mix and
input and output gain. Eight factory presets come with it.

This package holds the VST3 and LV2 plug-ins, the standalone application
zorlup-fx and the offline renderer zorlup-render.")

include(CPack)
