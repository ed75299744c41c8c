#include "WizardTestSupport.h"
