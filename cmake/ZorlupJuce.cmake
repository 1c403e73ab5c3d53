# The framework settings both builds of JUCE share: the plug-in's and the
# hosting one (which adds plug-in hosting on top for the tools and tests).
function(zorlup_use_common_juce_settings target)
    target_compile_definitions(${target}
        PUBLIC
            JUCE_WEB_BROWSER=0
            JUCE_USE_CURL=0
            JUCE_USE_FLAC=0
            JUCE_USE_OGGVORBIS=0
            JUCE_DISPLAY_SPLASH_SCREEN=0
            JUCE_REPORT_APP_USAGE=0
            JUCE_GLOBAL_MODULE_SETTINGS_INCLUDED=1)
    target_link_libraries(${target}
        PUBLIC
            juce::juce_recommended_config_flags
            juce::juce_recommended_warning_flags)
endfunction()

# JUCE compiles its modules into whichever target links them. A target made
# with this function exposes the compiled modules plus their include paths and
# definitions, so executables can link it without compiling JUCE again.
function(zorlup_expose_compiled_juce target interface_target)
    add_library(${interface_target} INTERFACE)
    target_link_libraries(${interface_target} INTERFACE ${target})
    target_include_directories(${interface_target} INTERFACE
        $<TARGET_PROPERTY:${target},INCLUDE_DIRECTORIES>)
    target_compile_definitions(${interface_target} INTERFACE
        $<TARGET_PROPERTY:${target},COMPILE_DEFINITIONS>)
    target_compile_options(${interface_target} INTERFACE
        $<TARGET_PROPERTY:${target},COMPILE_OPTIONS>)
endfunction()
