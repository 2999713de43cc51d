#pragma once
// The extension's load-time entry and the enable switch.
//
// The entry is the library's only module initialiser: the substrate's dlopen runs it once per
// process, before the app handles events. It keeps the library inert unless the executable path
// holds "/Application" or "SpringBoard.app"; reads the enable switch; and only in Photos with the
// switch on installs the Albums-screen hooks (AlbumsHooks.h).

// Reads "toggleTavik" (default false, settings bundle domain) into the enabled flag.
void SettingsChanged();

// The body of the load-time entry, callable by tests; the initialiser itself only calls this.
void TavikLoad();
