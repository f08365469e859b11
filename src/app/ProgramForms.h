#pragma once

class TFormMain;

/// The program's windows other than the main window, owned by it and wired to its tabs where
/// they work together; none is shown here.
void CreateProgramForms(TFormMain& owner);
