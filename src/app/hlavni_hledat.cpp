#include "hlavni_f.h"

// The main window's side of the search and open card.

void Thlavni::Akce_HledatExecute() {}

void Thlavni::Akce_HledatDalsiExecute() {}

void Thlavni::Akce_HledatPredchoziExecute() {}

void Thlavni::Akce_OtevritKartuExecute() {}
