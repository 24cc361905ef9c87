// Every declaration of the interface in one translation unit, so that each
// build checks the layouts its target must have, whether or not the effect's
// code uses a record yet.

#include "Audio/VST/VSTBasics.h"
#include "Audio/VST/VSTEditorRect.h"
#include "Audio/VST/VSTEffect.h"
#include "Audio/VST/VSTEvents.h"
#include "Audio/VST/VSTOpcodes.h"
#include "Audio/VST/VSTSpeakers.h"
#include "Audio/VST/VSTTimeInfo.h"
