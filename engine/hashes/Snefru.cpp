#include "Snefru.h"
