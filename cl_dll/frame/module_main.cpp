// Module entry points; the binding lands here.
