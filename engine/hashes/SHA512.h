#pragma once

#include "../EngineHash.h"
