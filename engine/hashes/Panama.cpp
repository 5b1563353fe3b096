#include "Panama.h"
