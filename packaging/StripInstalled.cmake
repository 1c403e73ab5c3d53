# Runs at install time after everything is in place: with --strip (and in the
# Debian package) the plug-in modules and the standalone lose their symbol
# tables too, not only the targets CMake installs itself, and all of them lose
# the compiler's notes. --strip-unneeded keeps the symbols a host looks up when
# it loads a plug-in.
if(NOT CMAKE_INSTALL_DO_STRIP)
    return()
endif()
set(installed "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
file(GLOB_RECURSE binaries
    "${installed}/lib/vst3/Zorlup FX.vst3/*.so"
    "${installed}/lib/lv2/Zorlup FX.lv2/*.so"
    "${installed}/lib/clap/Zorlup FX.clap")
list(APPEND binaries "${installed}/bin/zorlup-fx" "${installed}/bin/zorlup-render")
foreach(binary IN LISTS binaries)
    execute_process(COMMAND "${ZORLUP_STRIP}" --strip-unneeded --remove-section=.comment --remove-section=.note "${binary}" COMMAND_ERROR_IS_FATAL ANY)
endforeach()
