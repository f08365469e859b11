#pragma once

class QWidget;

/// The program's windows other than the main window, owned by it; none is shown here.
void CreateProgramForms(QWidget& owner);
