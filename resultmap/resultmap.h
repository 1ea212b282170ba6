// resultmap.txt: which column of the result tables holds what.
#pragma once

void write_resultmap();
