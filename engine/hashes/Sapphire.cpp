#include "Sapphire.h"
