# Windows-only build pieces (version resource); nothing here on Linux yet.
