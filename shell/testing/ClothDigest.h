#pragma once

// Test tooling of the headless player: --cloth-digest N prints, every Nth frame and at the last,
// one line per live cloth in creation order:
//   cloth <object> vertices <n> positions <FNV-1a 64 of the drawn position bytes, hex>
//         top <highest drawn y> bottom <lowest drawn y> inBounds <1 when every drawn vertex lies in
//         its ClothRenderer's world bounds, 0 otherwise or without a renderer>
// Main thread.
void ClothDigestAfterFrame();
