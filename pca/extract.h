// The node columns of both result tables, as the PCA reads them.
#pragma once

// Writes and runs the extraction scripts; leaves PCA_SteadyState.dat and PCA_Sensitivity.dat.
void extract_PCA_data();
