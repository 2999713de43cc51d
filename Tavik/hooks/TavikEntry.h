#pragma once
// The extension's load-time entry and the enable switch.
//
// The entry first attaches the library's view methods to the runtime (toImageView), then
// keeps the library inert unless the executable path holds "/Application" or "SpringBoard.app";
// reads the enable switch; and only in Photos with the switch on installs the Albums-screen hooks
// (AlbumsHooks.h). It is the library's only module initialiser: the substrate's dlopen runs it
// once per process, before the app handles events.

// Reads "toggleTavik" (default false, settings bundle domain) into the enabled flag.
void SettingsChanged();

// The body of the load-time entry, callable by tests; the initialiser itself only calls this.
void TavikLoad();
