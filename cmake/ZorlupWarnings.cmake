# Our own files are held to warnings-as-errors; JUCE's module sources, which are
# compiled into the same targets, keep JUCE's recommended warnings without -Werror.
function(zorlup_treat_warnings_as_errors)
    set_source_files_properties(${ARGN} PROPERTIES COMPILE_OPTIONS "-Werror")
endfunction()
