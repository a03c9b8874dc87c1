#include "store/xlsx_reader.h"
