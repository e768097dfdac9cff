#include "hlavni_f.h"

// The main window's side of the information and help commands.

void Thlavni::Akce_NapovedaExecute() {}

void Thlavni::Akce_DomovskaStrankaExecute() {}

void Thlavni::Akce_KontrolaNoveVerzeExecute() {}

void Thlavni::Akce_OProgramuExecute() {}

void Thlavni::Akce_VypisZaznamuExecute() {}

void Thlavni::Akce_StatistikaExecute() {}

void Thlavni::Akce_ImportExecute() {}
