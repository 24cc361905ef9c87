// Every declaration of the interface in one translation unit, so that each
// build checks the layouts its target must have, whether or not the effect's
// code uses a record yet.

#include "VST/VSTBasics.h"
#include "VST/VSTEditorRect.h"
#include "VST/VSTEffect.h"
#include "VST/VSTEvents.h"
#include "VST/VSTOpcodes.h"
#include "VST/VSTSpeakers.h"
#include "VST/VSTTimeInfo.h"
