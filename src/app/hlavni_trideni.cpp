#include "hlavni_f.h"

// The main window's side of the sort and filter.

void Thlavni::Akce_RazeniFiltrExecute() {}

void Thlavni::Akce_RazeniZrusitExecute() {}

void Thlavni::Akce_FiltrZrusitExecute() {}

void Thlavni::Akce_RazeniFiltrZrusitExecute() {}

void Thlavni::Akce_VypisParamTridFiltrExecute() {}

void Thlavni::SB_SetridClick() {}
