#include "Square.h"
