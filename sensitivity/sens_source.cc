/*
 * Carries the source text of a stand-alone C++ program and turns it into the executable SENS in
 * the working directory. That program takes pairs of steady-state rows that differ in one varied
 * parameter and prints, for each node, log(y_next/y_curr)/log(p_next/p_curr): a parameter going
 * from 1 to 2 while a node goes from 3 to 12 gives log 4/log 2 = 2. Around it, start_SENS writes
 * SENS.cc and launches a compile, and finish_SENS waits for it; the variable compiling is the one
 * thing they share. A start must therefore be followed by its finish before anything runs SENS or
 * starts another compile.
 */
#include "sensitivity/sens_source.h"

#include <fstream>

#include "design/design.h"
#include "network/columns.h"
#include "runner/compile_cache.h"
#include "runner/shell.h"

namespace {

// The sensitivity program. Nothing of the network goes into it: it learns the number of
// parameters and of nodes from the first line of the steady-state table. A row is complete or
// not used: reading ends at the end of the file or at the first token that is not a number, so
// no table can make the program read for ever. An index at or above P would read outside the
// rows: refused like a negative one. The rows go in the order of the sort keys: each key one
// field, compared as a general number (16 after 2, 1e-05 before 0.0001), so the rows come
// grouped by the other varied parameters and ascending in this one: consecutive rows that hold
// the same values of the others are neighbours of the screen (of a sample, a pair A and AB_i). A
// table of whole rows of plain numbers whose keys no two rows share has one such order, which the
// program finds in memory (ordered_rows); any other table is sorted by sort(1) in the C locale,
// whose last resort on equal keys is the whole line, into
// tmp_Results_Parameters_SteadyState_sorted_par«index».dat and read back. An optional fourth
// argument splits the sort of the rows and the pairs over that many threads; the lines are
// written in order, so the table does not depend on it. The index may be a list separated by
// commas: the table is read once and the lines of each index written after those of the one
// before, as one run per index would write them one after the other. An optional fifth argument
// names a file to which «index» «bytes of standard output» is appended once an index's lines
// are written. An optional sixth argument names the rows of a sampled design (see
// read_sample_rows): its pairs (A, AB_i) are its elementary effects. Each row's two texts are
// formatted once for both its pairs. The output separators are TAB bytes, and several lines end in
// blanks; they belong to the text.
const char kSensSource[] = R"SENS(#include <iostream>
#include <fstream>
#include <stdlib.h>
#include <math.h>
#include <vector>
#include <algorithm>
#include <time.h>
#include<sstream>
#include <string.h>
#include <errno.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <stdint.h>
#include <thread>
#include <mutex>
#include <condition_variable>
#include <string>
#include <charconv>
#include <functional>
#include <set>
using namespace std;

// Reads the next n numbers into row; false when the file ended or a token was not a number first
bool read_row(ifstream &in, vector <double> &row, int n){
row.clear();
double value;
while((int)row.size()<n && in>>value){row.push_back(value);}
return (int)row.size()==n;}

// Lines end in this byte.
const char line_end=10;

// A whole token of a plain number: digits, sign, point, exponent, and nothing a stream would
// stop at or read otherwise (no inf, nan, hexadecimal, no value out of range).
bool plain_number(const char *from, const char *to, double &value){
char token[64];
if(from==to || to-from>=(long)sizeof token){return false;}
for(const char *c=from;c<to;c++){
if(!((*c>='0' && *c<='9') || *c=='+' || *c=='-' || *c=='.' || *c=='e' || *c=='E')){return false;}}
memcpy(token, from, to-from);
token[to-from]=0;
char *end;
errno=0;
value=strtod(token, &end);
return end==token+(to-from) && errno==0 && isfinite(value);}

// The table's pages behind a reader are given back every few megabytes: the process holds a
// window of the table, not the table, beside its numbers.
const size_t page_window=4<<20;
void release_pages(const char *text, size_t from, size_t to){
const uintptr_t page=sysconf(_SC_PAGESIZE);
const uintptr_t first=((uintptr_t)text+from+page-1)/page*page, last=((uintptr_t)text+to)/page*page;
if(last>first){madvise((void *)first, last-first, MADV_DONTNEED);}}

// The lines from `at` to `size`: every line end closes one, and so does the end of the text.
size_t lines_in(const char *text, size_t at, size_t size){
size_t lines=0;
for(size_t from=at;from<size;){
const size_t to=min(size, from+page_window);
lines+=count(text+from, text+to, line_end);
release_pages(text, from, to);
from=to;}
return lines+(size>at && text[size-1]!=line_end ? 1 : 0);}

// The field after `i` on a line that ends at `end`: `from` its first byte, `i` one past its last;
// false when only blanks are left.
bool next_field(const char *text, size_t &i, size_t end, size_t &from){
while(i<end && (text[i]==' ' || text[i]=='	')){i++;}
if(i==end){return false;}
from=i;
while(i<end && text[i]!=' ' && text[i]!='	'){i++;}
return true;}

// The line at `at` as a row of n plain numbers into `into`, `at` moved past its line end; false
// for any other line (words, a short or long row, a blank line).
bool read_line_row(const char *text, size_t &at, size_t size, int n, double *into){
size_t end=at;
while(end<size && text[end]!=line_end){end++;}
int fields=0;
size_t i=at, token;
while(next_field(text, i, end, token)){
double value;
if(fields==n || !plain_number(text+token, text+i, value)){return false;}
into[fields++]=value;}
at=end+1;
return fields==n;}

// The rows of the lines from `at` to `size`, n numbers each, written from `into` on, when every
// line is one row of plain numbers; false for any other lines (words, short or split rows,
// blank lines).
bool whole_rows(const char *text, size_t at, size_t size, int n, double *into){
size_t released=at;
while(at<size){
if(at-released>=page_window){release_pages(text, released, at);released=at;}
if(!read_line_row(text, at, size, n, into)){return false;}
into+=n;}
release_pages(text, released, size);
return true;}

// The same for the whole text, read in `threads` pieces that begin at line starts. The lines of
// every piece are counted first, so that each piece is read into its place in `values`: the
// numbers are held once, not once a piece and again together.
// The starts of `threads` pieces of the text, each at a line start, and its end.
vector <size_t> piece_starts(const char *text, size_t size, int threads){
vector <size_t> starts(1, 0);
for(int t=1;t<threads;t++){
size_t at=max(starts.back(), size*t/threads);
while(at<size && at>0 && text[at-1]!=line_end){at++;}
starts.push_back(at);}
starts.push_back(size);
return starts;}

bool whole_rows_in_pieces(const char *text, size_t size, int n, int threads, vector <double> &values){
const vector <size_t> starts=piece_starts(text, size, threads);
vector <size_t> first_rows(threads+1, 0);
vector <thread> counters;
for(int t=0;t<threads;t++){counters.push_back(thread([&, t]{first_rows[t+1]=lines_in(text, starts[t], starts[t+1]);}));}
for(int t=0;t<threads;t++){counters[t].join();}
for(int t=0;t<threads;t++){first_rows[t+1]+=first_rows[t];}
values.assign(first_rows[threads]*n, 0);
vector <int> whole(threads, 0);
vector <thread> readers;
for(int t=0;t<threads;t++){readers.push_back(thread([&, t]{whole[t]=whole_rows(text, starts[t], starts[t+1], n, values.data()+first_rows[t]*n);}));}
for(int t=0;t<threads;t++){readers[t].join();}
for(int t=0;t<threads;t++){if(!whole[t]){values.clear();return false;}}
return true;}

// The rows of `values` (n numbers each) in the order of the keys, columns compared as numbers
// in turn; false when two rows have the same keys, where sort(1) would compare whole lines.
// `threads` pieces are sorted at once and then merged: with keys no two rows share there is one
// order, however it is reached, and rows that share keys are neighbours in any sorted order.
bool ordered_rows(const vector <double> &values, int n, const vector <int> &keys, vector <size_t> &order, int threads){
size_t rows=values.size()/n;
order.resize(rows);
for(size_t r=0;r<rows;r++){order[r]=r;}
auto before=[&](size_t a, size_t b){
for(unsigned int k=0;k<keys.size();k++){
double x=values[a*n+keys[k]], y=values[b*n+keys[k]];
if(x!=y){return x<y;}}
return false;};
size_t pieces=rows<(size_t)threads*1024 ? 1 : threads;
vector <size_t> bounds;
for(size_t i=0;i<=pieces;i++){bounds.push_back(rows*i/pieces);}
vector <thread> sorters;
for(size_t i=0;i<pieces;i++){sorters.push_back(thread([&, i]{sort(order.begin()+bounds[i], order.begin()+bounds[i+1], before);}));}
for(unsigned int i=0;i<sorters.size();i++){sorters[i].join();}
for(size_t width=1;width<pieces;width*=2){
vector <thread> mergers;
for(size_t i=0;i+width<pieces;i+=2*width){mergers.push_back(thread([&, i, width]{inplace_merge(order.begin()+bounds[i], order.begin()+bounds[i+width], order.begin()+bounds[min(i+2*width, pieces)], before);}));}
for(unsigned int i=0;i<mergers.size();i++){mergers[i].join();}}
for(size_t r=1;r<rows;r++){if(!before(order[r-1], order[r])){return false;}}
return true;}

// " «v»" as printf's " %g" writes it: to_chars in the general format with six digits is
// printf's %g in the C locale, at a fraction of its time.
void append_number(string &text, double v){
char number[64];
number[0]=' ';
to_chars_result written=to_chars(number+1, number+sizeof number, v, chars_format::general, 6);
text.append(number, written.ptr-number);}

// " «v»" for each value of `row` from `from` to `to`, as the stream writes it (six digits).
void append_values(string &text, const double *row, int from, int to){
for(int i=from;i<to;i++){append_number(text, row[i]);}}

// Whether two rows hold the same values of the other varied parameters: only such rows are
// neighbours in this one (a sampled design's rows differ in every factor but those pairs).
bool same_others(const double *a, const double *b, const vector <int> &others){
for(unsigned int k=0;k<others.size();k++){if(a[others[k]]!=b[others[k]]){return false;}}
return true;}

// The lines of the pairs (order[k], order[k+1]) for k from `first` to `last` (excluded) by
// `step`: 1 for the neighbours of a sorted table, 2 for pairs one after the other.
string pair_lines(const vector <double> &values, const vector <size_t> &order, size_t first, size_t last, size_t step, int number_of_parameters, int number_of_variables, int index_variable_parameter, const vector <int> &others, const string &labels){
int n=number_of_parameters+number_of_variables;
string text, curr_parameters, curr_variables, next_parameters, next_variables;
for(size_t k=first;k<last;k+=step){
const double *curr=&values[order[k]*n];
const double *next=&values[order[k+1]*n];
if(k==first || step>1){
curr_parameters.clear();append_values(curr_parameters, curr, 0, number_of_parameters);
curr_variables.clear();append_values(curr_variables, curr, number_of_parameters, n);}
next_parameters.clear();append_values(next_parameters, next, 0, number_of_parameters);
next_variables.clear();append_values(next_variables, next, number_of_parameters, n);
if(next[index_variable_parameter]>curr[index_variable_parameter] && same_others(curr, next, others)){
double delta_p = (next[index_variable_parameter]) / (curr[index_variable_parameter]);
double tmp_max_sensitivity = -1e10;
string sensitivities;
for(int iv=number_of_parameters;iv<n;iv++){
double delta_y = (next[iv]) / (curr[iv]);
double LogDer = log(delta_y)/log(delta_p);
append_number(sensitivities, LogDer);
if(LogDer>tmp_max_sensitivity){tmp_max_sensitivity=LogDer;}}
text+=labels;text+="	";append_number(text, tmp_max_sensitivity);text+="	";text+=sensitivities;
text+="	";text+=curr_parameters;text+="	";text+=curr_variables;
text+="	";text+=next_parameters;text+="	";text+=next_variables;text+=line_end;}
curr_parameters.swap(next_parameters);
curr_variables.swap(next_variables);}
return text;}

// Writes the texts of `blocks` blocks in order, `threads` threads making them ahead of the
// writer, at most a few blocks each.
void write_in_order(size_t blocks, int threads, const function<string(size_t)> &text_of){
vector <string> texts(blocks);
vector <bool> done(blocks, false);
size_t written=0;
mutex m;
condition_variable changed;
auto work=[&](size_t start){
for(size_t b=start;b<blocks;b+=threads){
{unique_lock<mutex> lock(m);changed.wait(lock, [&]{return b<written+4*(size_t)threads;});}
string text=text_of(b);
{lock_guard<mutex> lock(m);texts[b].swap(text);done[b]=true;}
changed.notify_all();}};
vector <thread> workers;
for(int t=0;t<threads;t++){workers.push_back(thread(work, (size_t)t));}
while(written<blocks){
string text;
{unique_lock<mutex> lock(m);changed.wait(lock, [&]{return done[written];});texts[written].swap(text);}
cout<<text;
{lock_guard<mutex> lock(m);written++;}
changed.notify_all();}
for(unsigned int t=0;t<workers.size();t++){workers[t].join();}
cout.flush();}

// Writes the lines of every pair in order, in blocks of pairs (a block's first k is even: a
// whole pair for step 2).
void write_pairs(const vector <double> &values, const vector <size_t> &order, size_t step, int threads, int number_of_parameters, int number_of_variables, int index_variable_parameter, const vector <int> &others, const string &labels){
const size_t pairs=order.size()-1, block=4096;
write_in_order((pairs+block-1)/block, threads, [&](size_t b){
return pair_lines(values, order, b*block, min(pairs, (b+1)*block), step, number_of_parameters, number_of_variables, index_variable_parameter, others, labels);});}

// The table as whole rows (see above), read once for every index.
bool table_of_whole_rows(const char *path, int n, int threads, vector <double> &values){
int fd=open(path, O_RDONLY);
if(fd<0){return false;}
struct stat about;
bool whole=false;
if(fstat(fd, &about)==0 && about.st_size>0){
void *text=mmap(NULL, about.st_size, PROT_READ, MAP_PRIVATE, fd, 0);
if(text!=MAP_FAILED){
whole=whole_rows_in_pieces((const char *)text, about.st_size, n, threads, values);
munmap(text, about.st_size);}}
close(fd);
return whole && !values.empty();}

// ---- The pairs of a whole grid, read where the rows lie ----
// A table that holds every combination of the varied parameters' values once, in the order of
// an enumeration (each varied parameter a digit, one of them counting fastest, the next one
// each time it wraps, and so on) or in runs of that order (the enumeration's blocks collected
// in another order), need not be sorted: a row's place in the file gives its condition. The
// lines of one index go group by group, a group being the rows that share the other varied
// parameters, in the order the sort gives; a window of groups at a time, whose node values are
// read in one pass over the table by `threads` threads, each giving back the pages behind it.
// The program then holds a window of the nodes' values, not the table. A varied parameter's
// values, and every other column's, are those of the rows, bit for bit; a table that is no such
// grid takes the way above.

// The node values a window holds at most (PELMARIN_SENS_WINDOW_ROWS rows, when set, for tests).
const size_t window_bytes=16<<20;
// Values of one parameter, or runs of the enumeration, beyond which a table is taken for no grid:
// the values a thread collects of a table of numbers that are all different stay few.
const size_t most_levels=1<<14;
const size_t most_runs=1<<16;
// The pages behind a pass over the grid are given back every megabyte.
const size_t grid_page_window=1<<20;
// A pass over the table reads it in segments of this many rows, and reads a segment only when
// the window may need some of its rows.
const size_t segment_rows=4096;

bool same_bits(double a, double b){return memcmp(&a, &b, sizeof a)==0;}

struct Piece{
size_t from=0, to=0;      // bytes, from a line start to the next piece's
size_t first_row=0, rows=0;
// What the first pass found: the piece's rows whole, a column not varied the same in every
// row, and of each varied column its values and the first row (from the piece's first) whose
// value is not that of the piece's first row.
bool whole=true, constant=true;
vector <double> first;
vector <set <double> > values;
vector <size_t> first_change;
// The second pass: (row, condition) where a run of consecutive conditions starts, and (row,
// byte) of the start of every segment of the piece.
bool placed=true;
vector <pair <size_t, size_t> > runs, marks;};

struct Grid{
const char *text=NULL;
size_t size=0;
int n=0, parameters=0;
size_t rows=0;
vector <Piece> pieces;
vector <int> varied;                 // the varied columns, ascending
vector <char> is_varied;             // per column
vector <vector <double> > levels;    // each varied column's values, ascending
vector <size_t> strides;             // each one's step of condition; 0 for a single value
vector <int> fastest_first;          // the varied columns of several values, by stride
vector <pair <size_t, size_t> > runs;// (first row, condition) of every run, by row
};

// First pass: every line a row of n plain numbers, and what the grid needs of it.
void survey_piece(const Grid &grid, Piece &piece){
const int n=grid.n;
const size_t axes=grid.varied.size();
vector <double> row(n);
piece.values.assign(axes, set <double>());
piece.first_change.assign(axes, SIZE_MAX);
vector <double> last(axes);
size_t at=piece.from, released=at;
while(at<piece.to){
if(at-released>=grid_page_window){release_pages(grid.text, released, at);released=at;}
if(!read_line_row(grid.text, at, piece.to, n, row.data())){piece.whole=false;break;}
if(piece.rows==0){piece.first=row;}
for(int c=0;c<n && c<grid.parameters;c++){if(!grid.is_varied[c] && !same_bits(row[c], piece.first[c])){piece.constant=false;}}
for(size_t k=0;k<axes;k++){
const double value=row[grid.varied[k]];
if(piece.rows==0 || !same_bits(value, last[k])){
last[k]=value;
if(piece.values[k].size()<=most_levels){piece.values[k].insert(value);}
if(piece.first_change[k]==SIZE_MAX && !same_bits(value, piece.first[grid.varied[k]])){piece.first_change[k]=piece.rows;}}}
piece.rows++;}
release_pages(grid.text, released, piece.to);}

// The condition of the row whose varied columns hold `row`'s values; false when a value is none
// of its column's.
bool condition_of(const Grid &grid, const double *row, size_t &condition){
condition=0;
for(size_t k=0;k<grid.varied.size();k++){
const vector <double> &levels=grid.levels[k];
const double value=row[k];
const size_t level=lower_bound(levels.begin(), levels.end(), value)-levels.begin();
if(level==levels.size() || !same_bits(levels[level], value)){return false;}
condition+=level*grid.strides[k];}
return true;}

// Second pass: each row's condition from its varied columns, and the runs of consecutive ones.
void place_piece(const Grid &grid, Piece &piece){
const size_t axes=grid.varied.size();
const int last_column=axes==0 ? -1 : grid.varied.back();
vector <double> row(axes);
size_t at=piece.from, released=at, previous=0;
for(size_t r=0;r<piece.rows;r++){
if(at-released>=grid_page_window){release_pages(grid.text, released, at);released=at;}
if(r%segment_rows==0){piece.marks.push_back(make_pair(piece.first_row+r, at));}
const char *end=(const char *)memchr(grid.text+at, line_end, piece.to-at);
const size_t line_to=end==NULL ? piece.to : end-grid.text;
size_t i=at, token;
for(int c=0, k=0;c<=last_column;c++){
next_field(grid.text, i, line_to, token);
if(grid.is_varied[c]){plain_number(grid.text+token, grid.text+i, row[k++]);}}
size_t condition;
if(!condition_of(grid, row.data(), condition)){piece.placed=false;break;}
if(r==0 || condition!=previous+1){
if(piece.runs.size()>=most_runs){piece.placed=false;break;}
piece.runs.push_back(make_pair(piece.first_row+r, condition));}
previous=condition;
at=line_to+1;}
release_pages(grid.text, released, piece.to);}

// Runs the work on every piece, a thread each.
void on_pieces(Grid &grid, void (*work)(const Grid &, Piece &)){
vector <thread> workers;
for(unsigned int t=0;t<grid.pieces.size();t++){workers.push_back(thread(work, cref(grid), ref(grid.pieces[t])));}
for(unsigned int t=0;t<workers.size();t++){workers[t].join();}}

// The strides of the enumeration: a varied column of several values first changes at the row of
// its stride, the fastest at row 1, each next one where the one before it has taken all its
// values. False when the first changes say no such order.
bool enumeration_strides(Grid &grid, const vector <size_t> &first_changes){
const size_t axes=grid.varied.size();
grid.strides.assign(axes, 0);
grid.fastest_first.clear();
for(size_t k=0;k<axes;k++){
if(grid.levels[k].size()<2){continue;}
if(first_changes[k]==SIZE_MAX){return false;}
grid.fastest_first.push_back(k);}
sort(grid.fastest_first.begin(), grid.fastest_first.end(), [&](int a, int b){return first_changes[a]<first_changes[b];});
size_t stride=1;
for(unsigned int i=0;i<grid.fastest_first.size();i++){
const int k=grid.fastest_first[i];
if(first_changes[k]!=stride){return false;}
grid.strides[k]=stride;
stride*=grid.levels[k].size();}
return stride==grid.rows;}

// Whether the table is a whole grid of the varied columns in runs of an enumeration; the grid,
// its mapping kept, when it is.
bool grid_in_place(const char *path, int n, int parameters, const vector <int> &varied, const vector <int> &indexes, int threads, Grid &grid){
for(unsigned int t=0;t<indexes.size();t++){if(find(varied.begin(), varied.end(), indexes[t])==varied.end()){return false;}}
int fd=open(path, O_RDONLY);
if(fd<0){return false;}
struct stat about;
void *text=MAP_FAILED;
if(fstat(fd, &about)==0 && about.st_size>0){text=mmap(NULL, about.st_size, PROT_READ, MAP_PRIVATE, fd, 0);}
close(fd);
if(text==MAP_FAILED){return false;}
grid.text=(const char *)text;
grid.size=about.st_size;
grid.n=n;
grid.parameters=parameters;
grid.varied=varied;
grid.is_varied.assign(n, 0);
for(unsigned int k=0;k<varied.size();k++){grid.is_varied[varied[k]]=1;}
const vector <size_t> starts=piece_starts(grid.text, grid.size, threads);
grid.pieces.assign(threads, Piece());
for(int t=0;t<threads;t++){grid.pieces[t].from=starts[t];grid.pieces[t].to=starts[t+1];}
on_pieces(grid, survey_piece);
const size_t axes=varied.size();
vector <set <double> > values(axes);
vector <size_t> first_changes(axes, SIZE_MAX);
const Piece *first=NULL;
bool grid_like=true;
for(unsigned int t=0;t<grid.pieces.size();t++){
Piece &piece=grid.pieces[t];
if(!piece.whole){grid_like=false;break;}
piece.first_row=grid.rows;
grid.rows+=piece.rows;
if(piece.rows==0){continue;}
if(first==NULL){first=&piece;}
if(!piece.constant){grid_like=false;}
for(int c=0;c<parameters;c++){if(!grid.is_varied[c] && !same_bits(piece.first[c], first->first[c])){grid_like=false;}}
for(size_t k=0;k<axes;k++){
values[k].insert(piece.values[k].begin(), piece.values[k].end());
if(values[k].size()>most_levels){grid_like=false;}
const size_t change=!same_bits(piece.first[varied[k]], first->first[varied[k]]) ? 0 : piece.first_change[k];
if(first_changes[k]==SIZE_MAX && change!=SIZE_MAX){first_changes[k]=piece.first_row+change;}}
piece.values.clear();}
if(!grid_like || first==NULL){munmap(text, grid.size);return false;}
for(size_t k=0;k<axes;k++){grid.levels.push_back(vector <double>(values[k].begin(), values[k].end()));}
values.clear();
if(!enumeration_strides(grid, first_changes)){munmap(text, grid.size);return false;}
on_pieces(grid, place_piece);
for(unsigned int t=0;t<grid.pieces.size();t++){
const Piece &piece=grid.pieces[t];
if(!piece.placed){munmap(text, grid.size);return false;}
for(unsigned int i=0;i<piece.runs.size();i++){
const pair <size_t, size_t> &run=piece.runs[i];
// A run that goes on from the last row of the piece before is one run.
if(!grid.runs.empty() && run.second-grid.runs.back().second==run.first-grid.runs.back().first){continue;}
grid.runs.push_back(run);}}
if(grid.runs.size()>most_runs){munmap(text, grid.size);return false;}
// The runs hold every condition once: by condition, each ends where the next begins.
vector <pair <size_t, size_t> > by_condition;
for(unsigned int i=0;i<grid.runs.size();i++){
const size_t end_row=i+1<grid.runs.size() ? grid.runs[i+1].first : grid.rows;
by_condition.push_back(make_pair(grid.runs[i].second, end_row-grid.runs[i].first));}
sort(by_condition.begin(), by_condition.end());
size_t next=0;
for(unsigned int i=0;i<by_condition.size();i++){
if(by_condition[i].first!=next){munmap(text, grid.size);return false;}
next+=by_condition[i].second;}
if(next!=grid.rows){munmap(text, grid.size);return false;}
return true;}

// The lines of one index on the grid: the varied column `axis`, its groups in windows.
struct GridIndex{
const Grid *grid;
int axis, column, nodes;
size_t levels;                 // of the axis
vector <int> others;           // the other varied columns' axes, ascending
vector <size_t> group_strides; // their steps in the number of a group, the last fastest
size_t groups, window_groups, first_group;
vector <double> states;        // the window's node values, group by group, level by level
vector <vector <string> > level_texts;  // " «value»" of every value of every axis
vector <string> column_texts;  // " «value»" of every column not varied
string labels;};

// The lowest and highest group of the conditions from `first` to `last`, which lie in one run;
// a digit that may wrap between them is taken for any of its values.
void groups_between(const GridIndex &index, size_t first, size_t last, size_t &lowest, size_t &highest){
const Grid &grid=*index.grid;
lowest=highest=0;
for(unsigned int j=0;j<index.others.size();j++){
const int k=index.others[j];
const size_t stride=grid.strides[k], values=grid.levels[k].size();
if(stride==0){continue;}
const size_t from=first/stride, to=last/stride;
size_t low=0, high=values-1;
if(to-from<values && from%values<=to%values){low=from%values;high=to%values;}
lowest+=low*index.group_strides[j];
highest+=high*index.group_strides[j];}}

// Reads the node values of the window's rows in the piece, segment by segment: a segment
// within one run whose groups are none of the window's is passed over unread.
void read_window_piece(const GridIndex &index, const Piece &piece, double *states){
const Grid &grid=*index.grid;
const vector <pair <size_t, size_t> > &runs=grid.runs;
vector <size_t> digits(grid.varied.size(), 0);
const size_t last_group=index.first_group+index.window_groups;
size_t released=piece.from;
for(unsigned int s=0;s<piece.marks.size();s++){
const size_t first_row=piece.marks[s].first, end_row=s+1<piece.marks.size() ? piece.marks[s+1].first : piece.first_row+piece.rows;
size_t at=piece.marks[s].second;
size_t run=upper_bound(runs.begin(), runs.end(), make_pair(first_row, SIZE_MAX))-runs.begin()-1;
size_t next_run_row=run+1<runs.size() ? runs[run+1].first : SIZE_MAX;
if(next_run_row>=end_row){
const size_t first=runs[run].second+(first_row-runs[run].first);
size_t lowest, highest;
groups_between(index, first, first+(end_row-first_row)-1, lowest, highest);
if(highest<index.first_group || lowest>=last_group){continue;}}
for(size_t r=first_row;r<end_row;r++){
if(at-released>=grid_page_window){release_pages(grid.text, released, at);released=at;}
if(r==first_row || r==next_run_row){
if(r!=first_row){run++;next_run_row=run+1<runs.size() ? runs[run+1].first : SIZE_MAX;}
const size_t condition=runs[run].second+(r-runs[run].first);
for(size_t k=0;k<digits.size();k++){digits[k]=grid.strides[k]==0 ? 0 : condition/grid.strides[k]%grid.levels[k].size();}}
size_t group=0;
for(unsigned int j=0;j<index.others.size();j++){group+=digits[index.others[j]]*index.group_strides[j];}
const char *end=(const char *)memchr(grid.text+at, line_end, piece.to-at);
const size_t line_to=end==NULL ? piece.to : end-grid.text;
if(group>=index.first_group && group<last_group){
double *into=states+((group-index.first_group)*index.levels+digits[index.axis])*index.nodes;
size_t i=at, token;
for(int c=0;c<grid.parameters;c++){next_field(grid.text, i, line_to, token);}
for(int v=0;v<index.nodes;v++){
next_field(grid.text, i, line_to, token);
plain_number(grid.text+token, grid.text+i, into[v]);}}
at=line_to+1;
for(unsigned int f=0;f<grid.fastest_first.size();f++){
const int k=grid.fastest_first[f];
if(++digits[k]<grid.levels[k].size()){break;}
digits[k]=0;}}
// Pages passed over unread are given back with the next ones read.
if(at-released>=grid_page_window){release_pages(grid.text, released, at);released=at;}}
release_pages(grid.text, released, piece.to);}

// The lines of the window's groups from `from` to `to` (excluded), as pair_lines writes them.
string grid_group_lines(const GridIndex &index, size_t from, size_t to){
const Grid &grid=*index.grid;
const int nodes=index.nodes;
vector <size_t> digits(grid.varied.size(), 0);
string text, before, after, curr_variables, next_variables;
for(size_t group=from;group<to;group++){
size_t rest=group;
for(size_t j=index.others.size();j-->0;){
const size_t values=grid.levels[index.others[j]].size();
digits[index.others[j]]=rest%values;
rest/=values;}
// The parameters of a row of the group: the columns before the axis's, its value, the rest.
before.clear();after.clear();
for(int c=0, k=0;c<grid.parameters;c++){
string &side=c<index.column ? before : after;
if(!grid.is_varied[c]){side+=index.column_texts[c];continue;}
if(k!=index.axis){side+=index.level_texts[k][digits[k]];}
k++;}
const double *states=&index.states[(group-index.first_group)*index.levels*nodes];
const vector <double> &values=grid.levels[index.axis];
curr_variables.clear();append_values(curr_variables, states, 0, nodes);
for(size_t l=0;l+1<index.levels;l++){
const double *curr=states+l*nodes, *next=curr+nodes;
next_variables.clear();append_values(next_variables, next, 0, nodes);
double delta_p = (values[l+1]) / (values[l]);
double tmp_max_sensitivity = -1e10;
string sensitivities;
for(int iv=0;iv<nodes;iv++){
double delta_y = (next[iv]) / (curr[iv]);
double LogDer = log(delta_y)/log(delta_p);
append_number(sensitivities, LogDer);
if(LogDer>tmp_max_sensitivity){tmp_max_sensitivity=LogDer;}}
text+=index.labels;text+="	";append_number(text, tmp_max_sensitivity);text+="	";text+=sensitivities;
text+="	";text+=before;text+=index.level_texts[index.axis][l];text+=after;text+="	";text+=curr_variables;
text+="	";text+=before;text+=index.level_texts[index.axis][l+1];text+=after;text+="	";text+=next_variables;text+=line_end;
curr_variables.swap(next_variables);}}
return text;}

// Writes the lines of the varied column `column`, window after window.
void write_grid_pairs(const Grid &grid, int column, int threads, int number_of_variables){
GridIndex index;
index.grid=&grid;
index.axis=find(grid.varied.begin(), grid.varied.end(), column)-grid.varied.begin();
index.column=column;
index.nodes=number_of_variables;
index.levels=grid.levels[index.axis].size();
if(index.levels<2){return;}
for(int k=0;k<(int)grid.varied.size();k++){if(k!=index.axis){index.others.push_back(k);}}
index.group_strides.assign(index.others.size(), 1);
for(size_t j=index.others.size();j-->1;){index.group_strides[j-1]=index.group_strides[j]*grid.levels[index.others[j]].size();}
index.groups=grid.rows/index.levels;
size_t window_rows=window_bytes/(sizeof(double)*max(1, index.nodes));
const char *rows_setting=getenv("PELMARIN_SENS_WINDOW_ROWS");
if(rows_setting!=NULL && atol(rows_setting)>0){window_rows=atol(rows_setting);}
index.window_groups=min(index.groups, max((size_t)1, window_rows/index.levels));
index.states.assign(index.window_groups*index.levels*index.nodes, 0);
index.level_texts.resize(grid.varied.size());
for(unsigned int k=0;k<grid.varied.size();k++){
for(unsigned int l=0;l<grid.levels[k].size();l++){index.level_texts[k].push_back("");append_number(index.level_texts[k].back(), grid.levels[k][l]);}}
index.column_texts.resize(grid.parameters);
const Piece *first=NULL;
for(unsigned int t=0;t<grid.pieces.size() && first==NULL;t++){if(grid.pieces[t].rows>0){first=&grid.pieces[t];}}
for(int c=0;c<grid.parameters;c++){append_number(index.column_texts[c], first->first[c]);}
for(int i=0;i<index.nodes;i++){index.labels+=" S["+to_string(i)+","+to_string(column)+"]";}
// Blocks of about a thousand lines.
const size_t block=max((size_t)1, 1024/(index.levels-1));
for(index.first_group=0;index.first_group<index.groups;index.first_group+=index.window_groups){
index.window_groups=min(index.window_groups, index.groups-index.first_group);
vector <thread> readers;
for(unsigned int t=0;t<grid.pieces.size();t++){readers.push_back(thread(read_window_piece, cref(index), cref(grid.pieces[t]), index.states.data()));}
for(unsigned int t=0;t<readers.size();t++){readers[t].join();}
write_in_order((index.window_groups+block-1)/block, threads, [&](size_t b){
return grid_group_lines(index, index.first_group+b*block, index.first_group+min(index.window_groups, (b+1)*block));});}}
// ---- The pairs of a whole grid, read where the rows lie ----END

// A sampled design's rows: the sixth argument names a file with, for every row of the table in
// its order, the row's base point and the index of the parameter its row AB took from B (-1 for
// the point's row A, -2 for any other row). Read once for every index; false when it does not
// describe the table's rows.
bool read_sample_rows(const char *path, size_t rows, vector <long long> &points, vector <long long> &changed){
ifstream in(path);
long long point, index;
while(in>>point>>index){
if(point<1 || points.size()>=rows){return false;}
points.push_back(point);changed.push_back(index);}
return points.size()==rows && in.eof();}

// The pairs of one index: the rows A and AB of every point, in the order of the points, the one
// with the smaller value first, one after the other in `order`.
void sample_pairs(const vector <long long> &points, const vector <long long> &changed, const vector <double> &values, int n, int index, vector <size_t> &order){
vector <long long> a_row, ab_row;
for(size_t r=0;r<points.size();r++){
size_t point=points[r];
if(point>a_row.size()){a_row.resize(point, -1);ab_row.resize(point, -1);}
if(changed[r]==-1){a_row[point-1]=r;}
else if(changed[r]==index){ab_row[point-1]=r;}}
for(size_t j=0;j<a_row.size();j++){
if(a_row[j]<0 || ab_row[j]<0){continue;}
size_t a=a_row[j], ab=ab_row[j];
if(values[ab*n+index]<values[a*n+index]){swap(a, ab);}
order.push_back(a);order.push_back(ab);}}

// Appends "«index» «bytes of standard output»" to the record once the lines of an index are
// written: a stopped run keeps the output up to the last whole index. Output that could not be
// written all (a full disk) ends the program without a record of the index.
void record_length(const char *record, const string &index_text){
cout.flush();
if(!cout.good()){cerr<<" WARNING ! Could not write every line of index "<<index_text<<" to the output (is the disk full?)"<<endl;exit(124);}
struct stat about;
if(record==NULL || fstat(1, &about)!=0){return;}
string line=index_text+" "+to_string((long long)about.st_size)+line_end;
int fd=open(record, O_WRONLY | O_APPEND | O_CREAT, 0644);
if(fd<0){return;}
if(write(fd, line.data(), line.size())<0){}
close(fd);}

int main (int argc, char *argv[]){
// clock_t tStart = clock();

// ---------- Securitas -------------
if(argc < 4){
cout<<endl<<" Data bello ! "<<endl<<endl;
cout<<endl<<" ciaociao Dovrel "<<endl;
return 1;}

ifstream infile_check_number_of_cols(argv[2]);
ifstream infile0(argv[2]);
ifstream infile_param(argv[1]);
// One index, or several separated by commas: their lines one index after the other.
vector <string> index_texts;
string index_list=argv[3];
for(size_t from=0;;){
size_t comma=index_list.find(',', from);
index_texts.push_back(index_list.substr(from, comma==string::npos ? string::npos : comma-from));
if(comma==string::npos){break;}
from=comma+1;}
for(unsigned int t=0;t<index_texts.size();t++){
int index_variable_parameter = atof(index_texts[t].c_str());
if(index_variable_parameter < 0){cerr<< " Screened-Parameter larger than 0, it's the index of the varied parameters ! Cannot be negative.  "<<endl;exit(123);}}
if(infile0.fail()){cerr<< " WARNING ! Could not open file : "<< argv[2]<<endl;exit(123);}
// ---------- Securitas -------------END

string line;
getline(infile_check_number_of_cols,line);
if(line.size()==0){cerr<< " WARNING ! Wrong first line in file : "<<argv[2]<<endl;exit(123);}

// ---- Check data form ----
int k=0;
if(line[0]==' '){  
while(line[k]==' '){
k++;}}
line.erase(line.begin(), line.begin()+k);
int counter_parameters=0;
for(unsigned int i=0;i<line.size();i++){if(line[i]==' ' && line[i+1]!=' '){counter_parameters++;}
if(line[i+1]=='	'){break;}}
for(unsigned int i=0;i<line.size();i++){if(line[i]=='	'){line[i]=' ';}}
int counter_cols=0;
for(unsigned int i=0;i<line.size();i++){if(((line[i]==' ') && (line[i+1]!=' ')) || (i>=line.size()-1) ){counter_cols++;}}
// ---- Check data form ----END

int number_of_cols=counter_cols;
int number_of_parameters=counter_parameters;
for(unsigned int t=0;t<index_texts.size();t++){
if((int)atof(index_texts[t].c_str()) >= number_of_parameters){cerr<< " Screened-Parameter too large, it's the index of the varied parameters ! Must be smaller than the number of parameters : "<<number_of_parameters<<endl;exit(123);}}
int number_of_variables=number_of_cols-counter_parameters;

// ---- Extracts from param_ParameterScreen.par p_start,p_step,p_stop ----
double tmp_p_start;
double tmp_p_step;
double tmp_p_stop;
vector <double> p_start(number_of_parameters);
vector <double> p_step(number_of_parameters);
vector <double> p_stop(number_of_parameters);
for(int i=0;i<number_of_parameters;i++){
infile_param>>tmp_p_start;
p_start[i]=tmp_p_start;}
for(int i=0;i<number_of_parameters;i++){
infile_param>>tmp_p_step;
p_step[i]=tmp_p_step;}
for(int i=0;i<number_of_parameters;i++){
infile_param>>tmp_p_stop;
p_stop[i]=tmp_p_stop;}
infile_param.close();
// ---- Extracts from param_ParameterScreen.par p_start,p_step,p_stop ----END

vector <int> v_variable_parame_index;
for(int i=0;i<number_of_parameters;i++){if(p_start[i]!=p_stop[i]){v_variable_parame_index.push_back(i);}}
int threads = argc > 4 ? atoi(argv[4]) : 1;
if(threads < 1){threads = 1;}
const char *record = argc > 5 ? argv[5] : NULL;
const char *pairs_file = argc > 6 ? argv[6] : NULL;
vector <int> indexes;
for(unsigned int t=0;t<index_texts.size();t++){indexes.push_back(atof(index_texts[t].c_str()));}
Grid grid;
const bool in_place = pairs_file==NULL && grid_in_place(argv[2], number_of_cols, number_of_parameters, v_variable_parame_index, indexes, threads, grid);
vector <double> values;
const bool whole = !in_place && table_of_whole_rows(argv[2], number_of_cols, threads, values);
vector <long long> sample_points, sample_changed;
const bool sample_rows_read = pairs_file!=NULL && whole && read_sample_rows(pairs_file, values.size()/number_of_cols, sample_points, sample_changed);
for(unsigned int t=0;t<index_texts.size();t++){
int index_variable_parameter = atof(index_texts[t].c_str());
string str_bash_sort_command;
// ---- Rows in order without sort(1) ----
vector <int> keys;
for(int i=0;i<v_variable_parame_index.size();i++){if(v_variable_parame_index[i]!=index_variable_parameter){keys.push_back(v_variable_parame_index[i]);}}
const vector <int> others=keys;
keys.push_back(index_variable_parameter);
vector <size_t> order;
if(pairs_file!=NULL){
string labels;
for(int i=0;i<number_of_variables;i++){labels+=" S["+to_string(i)+","+to_string(index_variable_parameter)+"]";}
if(!sample_rows_read){cerr<<" WARNING ! The rows of file "<<argv[2]<<" are not those of the pairs in file : "<<pairs_file<<endl;exit(123);}
sample_pairs(sample_points, sample_changed, values, number_of_cols, index_variable_parameter, order);
if(order.size()>1){write_pairs(values, order, 2, threads, number_of_parameters, number_of_variables, index_variable_parameter, others, labels);}
record_length(record, index_texts[t]);
continue;}
if(in_place){
write_grid_pairs(grid, index_variable_parameter, threads, number_of_variables);
record_length(record, index_texts[t]);
continue;}
if(whole && ordered_rows(values, number_of_cols, keys, order, threads)){
string labels;
for(int i=0;i<number_of_variables;i++){labels+=" S["+to_string(i)+","+to_string(index_variable_parameter)+"]";}
if(order.size()>1){write_pairs(values, order, 1, threads, number_of_parameters, number_of_variables, index_variable_parameter, others, labels);}
record_length(record, index_texts[t]);
continue;}
// ---- Rows in order without sort(1) ----END

str_bash_sort_command=" LC_ALL=C sort  ";
for(int i=0;i<v_variable_parame_index.size();i++){
if(v_variable_parame_index[i]!=index_variable_parameter){
char tmp_v_variable_parame_index[20];
sprintf (tmp_v_variable_parame_index, "%d", v_variable_parame_index[i]+1);
str_bash_sort_command+=" -k";
str_bash_sort_command+=string(tmp_v_variable_parame_index)+","+string(tmp_v_variable_parame_index)+"g";}}
str_bash_sort_command+="  -k";
char tmp_index_variable_parameter[20];
sprintf (tmp_index_variable_parameter, "%d", index_variable_parameter+1);
str_bash_sort_command+=string(tmp_index_variable_parameter)+","+string(tmp_index_variable_parameter)+"g";
str_bash_sort_command+=" ";
str_bash_sort_command+=argv[2];
str_bash_sort_command+=" > ";
string str_tmp_sorted_file;
str_tmp_sorted_file+="tmp_Results_Parameters_SteadyState_sorted_par";
str_tmp_sorted_file+=index_texts[t];
str_tmp_sorted_file+=".dat";
str_bash_sort_command+=str_tmp_sorted_file;
char *cstr = new char[str_bash_sort_command.length() + 1];
strcpy(cstr, str_bash_sort_command.c_str());
system(cstr);
delete [] cstr;

// -------------------- Sensitivity Calculation While Reading ------------------------
char *cstr_str_tmp_sorted_file = new char[str_tmp_sorted_file.length() + 1];
strcpy(cstr_str_tmp_sorted_file, str_tmp_sorted_file.c_str());
ifstream infile_sorted_file(cstr_str_tmp_sorted_file);
if(infile_sorted_file.fail()){cerr<< "Could not open file : "<< cstr_str_tmp_sorted_file<<endl; exit(123);}
delete [] cstr_str_tmp_sorted_file;
vector <double> v_row_curr;
vector <double> v_row_next;
double tmp_max_sensitivity = -1e10;
vector <double> tmp_v_sensitivity(number_of_variables);
bool row_next_read=read_row(infile_sorted_file,v_row_curr,number_of_cols) && read_row(infile_sorted_file,v_row_next,number_of_cols);
while(row_next_read){
if(v_row_next[index_variable_parameter]>v_row_curr[index_variable_parameter] && same_others(v_row_curr.data(), v_row_next.data(), others)){
double delta_p = (v_row_next[index_variable_parameter]) / (v_row_curr[index_variable_parameter]);
for(int iv=number_of_parameters;iv<number_of_parameters+number_of_variables;iv++){
double delta_y = (v_row_next[iv]) / (v_row_curr[iv]);
double LogDer = log(delta_y)/log(delta_p);
tmp_v_sensitivity[iv-number_of_parameters]=LogDer; 
if(LogDer>tmp_max_sensitivity){tmp_max_sensitivity=LogDer;}}
for(unsigned int i=0;i<number_of_variables;i++){
cout<<" S["<<i<<","<<index_variable_parameter<<"]";}
cout<<"	";
cout<<" "<<tmp_max_sensitivity;
cout<<"	";
for(unsigned int i=0;i<tmp_v_sensitivity.size();i++){
cout<<" "<<tmp_v_sensitivity[i];}
cout<<"	";
for(unsigned int i=0;i<number_of_parameters;i++){cout<<" "<<v_row_curr[i];}
cout<<"	";
for(unsigned int i=number_of_parameters;i<number_of_parameters+number_of_variables;i++){cout<<" "<<v_row_curr[i];}
cout<<"	";
for(unsigned int i=0;i<number_of_parameters;i++){cout<<" "<<v_row_next[i];}
cout<<"	";
for(unsigned int i=number_of_parameters;i<number_of_parameters+number_of_variables;i++){cout<<" "<<v_row_next[i];}
cout<<endl;
} // Prevents calculation if it reaches end of the sorted block END
// -------------------- Sensitivity Calculation While Reading ------------------------END

v_row_curr=v_row_next; 
tmp_max_sensitivity = -1e10;
row_next_read=read_row(infile_sorted_file,v_row_next,number_of_cols);
}
if(!infile_sorted_file.eof()){cerr<<" WARNING ! Reading stopped at a token that is not a number in file : "<<argv[2]<<endl;}
unsigned int numbers_left_over=(int)v_row_curr.size()<number_of_cols ? v_row_curr.size() : v_row_next.size();
if(numbers_left_over>0){cerr<<" WARNING ! "<<numbers_left_over<<" numbers left over after the last complete row in file : "<<argv[2]<<endl;}
infile_sorted_file.close();
record_length(record, index_texts[t]);}
return 0;}

)SENS";

// The compile start_SENS started, until finish_SENS has waited for it.
int compiling = -1;

}  // namespace

// Hands out a fresh copy of the text that start_SENS writes. Without a pairs file, that program
// first tries to take row order from file position. Example with 0-based rows: alpha in {1,2,4}
// changes slowly, gamma in {0.0001,0.0002,0.0004} fast. Gamma first changes at row 1 and alpha at
// row 3, so their strides are 1 and 3, and 3*3 matches the 9 rows. Row 5 is then 1*3+2: alpha 2,
// gamma 0.0004. If the first changes do not fit such strides, the program falls back to ordering
// the rows in memory, then to sort(1).
std::string sens_source() { return kSensSource; }

// Builds the command as text only; nothing runs here. Both variants read SENS.cc and produce SENS,
// relative names that the rest of the module depends on: the run script calls ./SENS, and
// cleanup_SENS moves SENS and SENS.cc into module_SENS by exactly these names. Changing the output
// name here means changing the script, the cleanup commands and sensitivity_working_files
// together.
std::string sens_compile_command(bool optimised) {
  // Both commands need -pthread because the program uses std::thread, a mutex and a condition
  // variable even when its thread argument is 1. Threads read pieces of the table, sort pieces of
  // the rows (a single piece below threads*1024 rows, so 4 threads split the sort only from 4096
  // rows) and format blocks of lines ahead of the writer. With 2 threads a worker may be at most 8
  // blocks ahead, so block 8 waits until block 0 is written. No -std is given, so the compiler's
  // default must offer C++17's to_chars for doubles.
  return optimised ? "g++ -O2 -pthread SENS.cc -o SENS" : "g++ -pthread SENS.cc -o SENS";
}

// Optimised for a large screen only: the sort of the rows runs in the program's own code, and
// the optimised compile's extra half second or more is hidden behind the solver. On a small
// screen that compile would be the last thing the sensitivity stage waits for.
void start_SENS() {
  // The size of the design decides how SENS is compiled, so the choice is made from the screen
  // that is planned and not from a table read here. The number serves one comparison with a
  // threshold further down and nothing else; as a double it need not be exact for very large
  // designs.
  const double sets = design_conditions();
  // Opening with trunc empties a SENS.cc left in the directory, so a longer earlier text cannot
  // leave its tail behind the new one. The path is relative, as is the one in the compile command,
  // so the file must be written in the directory where the compile will run.
  std::ofstream out("SENS.cc", std::ios::trunc);
  // The text goes out byte for byte, with no placeholder replaced, unlike the run script, which
  // passes through expand. What ties the two together is the order of arguments:
  // varied_params.par, the steady-state table, the index list, the thread count, the record and,
  // for a sampled design, the pairs file. The program reads varied_params.par as all starts, then
  // all steps, then all stops, and treats a column as varied when start and stop differ: 0.001
  // against 0.1 is varied, 1 against 1 is not. A change to either side needs the same change in
  // the other.
  out << kSensSource;
  // Must come before the compile is started. The stream buffers its output, and its destructor
  // would run only at the end of this function, after start_command; the compiler could then read
  // a SENS.cc that is empty or cut short.
  out.close();
  // The threshold is inclusive: a design of exactly kOptimisedSensFromSets sets already gets -O2.
  // The source argument is the same constant that was just written to SENS.cc, and it has to stay
  // so, since the cache is told about the source through this argument while the compiler reads
  // the file. The last argument names the product and must match the -o of sens_compile_command.
  // The returned handle is kept in compiling, the only place that remembers it, so a second start
  // before finish_SENS would overwrite it.
  compiling = start_command(through_compile_cache(
      sens_compile_command(sets >= kOptimisedSensFromSets), kSensSource, "SENS"));
}

// The second half of start_SENS, kept apart so that a caller can do other work while the compiler
// runs. It takes no argument because the handle lives in this file, which also means it ends the
// wait for the latest start only. It has to be called before execute_SENS, whose script runs
// ./SENS, and before cleanup_SENS, which moves both SENS and its source away; moving SENS.cc while
// the compiler may still need it would disturb the build.
void finish_SENS() {
  // This step only waits; it passes no verdict on to the caller, as the function returns nothing.
  // Whether the module has what it needs is decided later, in report_SENS, through
  // sensitivity_shortfall, which is empty only when SENS was built and the collected table is
  // whole.
  finish_command(compiling);
  // Back to the value the variable has before the first start, so that the handle of a finished
  // compile is not kept and cannot be waited for a second time. The next start_SENS sets it anew.
  compiling = -1;
}

// Writes and builds in one blocking call, for callers with nothing to do in the meantime. The
// module's tests use it this way: write_SENS, then write_SENS_parallel_runfile, then execute_SENS.
// A caller that has already called start_SENS should call finish_SENS instead, because this
// function would start a second compile onto the same SENS.cc and SENS.
void write_SENS() {
  // Overwrites SENS.cc and the stored handle, so no earlier compile may still be pending at this
  // point.
  start_SENS();
  // Waits for the compile begun on the line before, so the steps that follow do not launch SENS
  // while it is still being linked.
  finish_SENS();
}
