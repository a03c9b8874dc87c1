#include "pharmacy/smart_logic.h"
