#include "hlavni_f.h"

// The main window's side of the inspection intervals.

void Thlavni::NaplnitLhuty() {}

void Thlavni::Akce_LhutaExecute() {}
