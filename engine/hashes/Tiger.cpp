#include "Tiger.h"
