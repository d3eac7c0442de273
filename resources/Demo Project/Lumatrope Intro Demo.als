Placeholder for the Lumatrope demo set (introduction). A release build ships the real Live set here.
