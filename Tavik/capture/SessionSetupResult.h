#pragma once
// The outcome of the capture controller's permission check and session set-up. It starts as
// success and only ever moves away from it: notAuthorized when camera access is denied,
// restricted or refused; configurationFailed when the camera input cannot be created or added
// (at the first set-up or at the rebuild after a camera switch). Only success lets the set-up
// and the session start proceed.
enum class SessionSetupResult { success, notAuthorized, configurationFailed };
