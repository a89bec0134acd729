#pragma once

// Hooks for tests that act out failures of the drawing device.
namespace norvane::graphics::testing {

// While false, no target can be made and BeginDraw answers false, as on a machine without a drawing device.
void SetDeviceAvailable(bool available);

// Loses every target made so far, as a device reset does: each answers targetLost at its next EndDraw and
// draws no more. Targets made afterwards are good.
void SimulateDeviceLoss();

}  // namespace norvane::graphics::testing
