#include "platform/console.h"
#include "selector/run_selector.h"

int main() { platform::ExitProcess(vornik::RunSelector()); }
