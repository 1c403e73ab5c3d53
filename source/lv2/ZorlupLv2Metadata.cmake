# The LV2 bundle's Turtle files are written by JUCE's generator when the bundle
# links. Here they get what our build can give them without touching JUCE:
# - a maintainer homepage and e-mail address: left empty, as they are for the
#   VST3 factory, the generator writes <>, which resolves to the Turtle file
#   itself. Only the LV2 wrapper's compile sees these values.
# - the DOAP project type and the definition of the property the factory
#   presets store, in a Turtle file of our own that the manifest points to.
target_compile_options(ZorlupFX_LV2 PRIVATE
    -UJucePlugin_ManufacturerWebsite "-DJucePlugin_ManufacturerWebsite=\"${PROJECT_HOMEPAGE_URL}\""
    -UJucePlugin_ManufacturerEmail "-DJucePlugin_ManufacturerEmail=\"mailto:${ZORLUP_MAINTAINER_EMAIL}\"")

set(ZORLUP_LV2_URI "${zorlup_lv2_uri}")
configure_file(${CMAKE_CURRENT_LIST_DIR}/zorlup-fx.ttl.in ${CMAKE_CURRENT_BINARY_DIR}/zorlup-fx.ttl @ONLY)
add_custom_command(TARGET ZorlupFX_LV2 POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_CURRENT_BINARY_DIR}/zorlup-fx.ttl "$<TARGET_FILE_DIR:ZorlupFX_LV2>/zorlup-fx.ttl"
    COMMAND ${CMAKE_COMMAND} "-DMANIFEST=$<TARGET_FILE_DIR:ZorlupFX_LV2>/manifest.ttl" "-DPLUGIN_URI=${zorlup_lv2_uri}"
            -DFILE_NAME=zorlup-fx.ttl -P ${CMAKE_CURRENT_LIST_DIR}/AddSeeAlso.cmake
    VERBATIM)
