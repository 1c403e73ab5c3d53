// Anchors the hosting build of JUCE's modules: the modules themselves are
// compiled into this library through its link to them.
#include <juce_audio_processors/juce_audio_processors.h>
