# Our own files are held to warnings-as-errors; JUCE's module sources, which are
# compiled into the same targets, keep JUCE's recommended warnings without -Werror.
function(zorlup_treat_warnings_as_errors)
    set_source_files_properties(${ARGN} PROPERTIES COMPILE_OPTIONS "-Werror")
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
