// Global operator new/delete served by the engine heap (filled in with the heap).
