#include "app/app_window.h"

int main(int argc, char** argv) { return tillora::runApp(argc, argv); }
