# Points the generated manifest.ttl of an LV2 bundle at our own Turtle file.
# The manifest is written afresh on every link, so the line is added once per
# build; running this twice on one manifest does not add it twice.
#   cmake -DMANIFEST=... -DPLUGIN_URI=... -DFILE_NAME=... -P AddSeeAlso.cmake
file(READ "${MANIFEST}" manifest)
set(statement "<${PLUGIN_URI}> rdfs:seeAlso <${FILE_NAME}> .")
string(FIND "${manifest}" "${statement}" found)
if(found EQUAL -1)
    file(APPEND "${MANIFEST}" "\n${statement}\n")
endif()
