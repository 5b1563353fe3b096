#include "Whirlpool.h"
