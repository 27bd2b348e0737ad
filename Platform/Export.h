#pragma once
// Marks the few symbols a deliverable shows to its host; everything else stays hidden.
#define VARNELO_EXPORT __attribute__((visibility("default")))
