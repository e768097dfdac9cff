#include "hlavni_f.h"

// The main window's side of the settings and profile dialogs.

void Thlavni::Akce_NastavProgramuExecute() {}

void Thlavni::Akce_UdajeUzivateleExecute() {}

void Thlavni::Akce_UdajeMajiteleExecute() {}
