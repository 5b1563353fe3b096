#include "SHA512.h"
