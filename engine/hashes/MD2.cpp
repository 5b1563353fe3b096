#include "MD2.h"
