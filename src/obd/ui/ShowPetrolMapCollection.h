#pragma once

/// The map chart of the main window shows the petrol map's collection state and asks to be
/// shown.
void ShowPetrolMapCollection();
