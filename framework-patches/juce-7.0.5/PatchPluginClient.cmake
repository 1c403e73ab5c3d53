# Builds the VST3 and LV2 plug-in clients from a patched copy of JUCE's
# juce_audio_plugin_client module (see README.md in this folder for what the
# patch mends). Debian's files stay untouched: the module is copied into the
# build tree, patched there, and the two client targets that JUCE's CMake
# support defines are pointed at the copy, so every plug-in target that links
# them compiles the patched sources.
#
# The patch is written against one JUCE release; configuring with another, or
# with sources it no longer applies to, stops with an error.

set(ZORLUP_PATCHED_JUCE_VERSION 7.0.5)
set(zorlup_client_patch "${CMAKE_CURRENT_LIST_DIR}/plugin-client-host-input.patch")

if(NOT JUCE_VERSION VERSION_EQUAL ZORLUP_PATCHED_JUCE_VERSION)
    message(FATAL_ERROR
        "framework-patches: the plug-in client patch is written for JUCE ${ZORLUP_PATCHED_JUCE_VERSION}, "
        "but JUCE ${JUCE_VERSION} was found. Port framework-patches/juce-${ZORLUP_PATCHED_JUCE_VERSION} "
        "to this version (or install JUCE ${ZORLUP_PATCHED_JUCE_VERSION}) before building.")
endif()

find_program(ZORLUP_PATCH_PROGRAM patch)
if(NOT ZORLUP_PATCH_PROGRAM)
    message(FATAL_ERROR "framework-patches: the 'patch' program is missing (scripts/setup.sh installs it)")
endif()

get_target_property(zorlup_client_module_root juce::juce_audio_plugin_client INTERFACE_JUCE_MODULE_PATH)
set(zorlup_client_original "${zorlup_client_module_root}/juce_audio_plugin_client")
set(zorlup_patched_root "${CMAKE_BINARY_DIR}/framework-patched")
set(zorlup_client_copy "${zorlup_patched_root}/juce_audio_plugin_client")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${zorlup_client_patch}")

# Copying and patching again only when the patch or this file changes keeps
# the copy's timestamps, so a plain reconfigure does not rebuild the clients.
file(SHA256 "${zorlup_client_patch}" zorlup_patch_hash)
file(SHA256 "${CMAKE_CURRENT_LIST_FILE}" zorlup_recipe_hash)
set(zorlup_patch_stamp "${zorlup_patched_root}/patch.stamp")
set(zorlup_stamp_text "${JUCE_VERSION} ${zorlup_client_original} ${zorlup_patch_hash} ${zorlup_recipe_hash}")
set(zorlup_previous_stamp "")
if(EXISTS "${zorlup_patch_stamp}")
    file(READ "${zorlup_patch_stamp}" zorlup_previous_stamp)
endif()

if(NOT zorlup_previous_stamp STREQUAL zorlup_stamp_text OR NOT EXISTS "${zorlup_client_copy}")
    file(REMOVE_RECURSE "${zorlup_patched_root}")
    file(MAKE_DIRECTORY "${zorlup_client_copy}")

    # Only the files the patch touches and the format entry files that include
    # them are real copies; everything else links to Debian's file. Headers
    # are thus reached at one identity whichever path includes them, and
    # clang, which tells files apart by identity, sees each #pragma once
    # header once.
    set(zorlup_patched_files VST3/juce_VST3_Wrapper.cpp LV2/juce_LV2_Client.cpp)
    file(GLOB_RECURSE zorlup_module_files LIST_DIRECTORIES false RELATIVE "${zorlup_client_original}"
         "${zorlup_client_original}/*")
    foreach(module_file IN LISTS zorlup_module_files)
        get_filename_component(module_file_dir "${zorlup_client_copy}/${module_file}" DIRECTORY)
        file(MAKE_DIRECTORY "${module_file_dir}")
        if(module_file IN_LIST zorlup_patched_files OR module_file MATCHES "^juce_audio_plugin_client_[^/]*\\.(cpp|mm)$")
            file(COPY "${zorlup_client_original}/${module_file}" DESTINATION "${module_file_dir}")
        else()
            file(CREATE_LINK "${zorlup_client_original}/${module_file}" "${zorlup_client_copy}/${module_file}" SYMBOLIC)
        endif()
    endforeach()

    # Debian ships these sources with CRLF line ends; the patch is kept with
    # plain ones, so the files it touches are brought to plain ones first.
    foreach(patched_file IN LISTS zorlup_patched_files)
        file(READ "${zorlup_client_copy}/${patched_file}" zorlup_text)
        string(REPLACE "\r\n" "\n" zorlup_text "${zorlup_text}")
        file(WRITE "${zorlup_client_copy}/${patched_file}" "${zorlup_text}")
    endforeach()

    execute_process(
        COMMAND "${ZORLUP_PATCH_PROGRAM}" -p1 --forward --batch --fuzz=0 --no-backup-if-mismatch
                -d "${zorlup_patched_root}" -i "${zorlup_client_patch}"
        RESULT_VARIABLE zorlup_patch_result
        OUTPUT_VARIABLE zorlup_patch_output
        ERROR_VARIABLE zorlup_patch_output)

    if(NOT zorlup_patch_result EQUAL 0)
        file(REMOVE_RECURSE "${zorlup_patched_root}")
        message(FATAL_ERROR
            "framework-patches: ${zorlup_client_patch} does not apply to the JUCE sources in "
            "${zorlup_client_original}:\n${zorlup_patch_output}")
    endif()

    file(WRITE "${zorlup_patch_stamp}" "${zorlup_stamp_text}")
endif()

# Each format's target compiles every client source of the module (the format
# macros leave the other formats' code out), so all of them are pointed at the
# copy: no target compiles an unpatched VST3 or LV2 client.
foreach(format VST3 LV2 Standalone)
    set(client_target juce_audio_plugin_client_${format})
    get_target_property(client_sources ${client_target} INTERFACE_SOURCES)
    list(TRANSFORM client_sources REPLACE "^${zorlup_client_original}/" "${zorlup_client_copy}/"
         OUTPUT_VARIABLE patched_sources)

    if(patched_sources STREQUAL client_sources)
        message(FATAL_ERROR "framework-patches: ${client_target} does not compile the sources in "
                            "${zorlup_client_original} (${client_sources}); the patch would not reach it")
    endif()

    set_target_properties(${client_target} PROPERTIES INTERFACE_SOURCES "${patched_sources}")
endforeach()
