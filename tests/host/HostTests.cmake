# Placeholder until the host-level suite lands.
