# Sources and tests of this concern land here.
