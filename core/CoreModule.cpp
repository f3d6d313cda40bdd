// The object model, scene graph and serialization.
