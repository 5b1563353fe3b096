#include "SHA.h"
