#include "sensitivity/sens_source.h"

#include <fstream>

#include "runner/shell.h"

namespace {

// The sensitivity program. Nothing of the network goes into it: it learns the number of
// parameters and of nodes from the first line of the steady-state table. A row is complete or
// not used: reading ends at the end of the file or at the first token that is not a number, so
// no table can make the program read for ever. An index at or above P would read outside the
// rows: refused like a negative one. The sort keys: each limited to its own field and compared
// as a general number (16 after 2, 1e-05 before 0.0001) in the C locale, so the rows come
// grouped by the other varied parameters and ascending in this one: consecutive rows are
// neighbours of the screen. The output separators are TAB bytes, and several lines end in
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
using namespace std;

// Reads the next n numbers into row; false when the file ended or a token was not a number first
bool read_row(ifstream &in, vector <double> &row, int n){
row.clear();
double value;
while((int)row.size()<n && in>>value){row.push_back(value);}
return (int)row.size()==n;}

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
int index_variable_parameter = atof(argv[3]);
if(index_variable_parameter < 0){cerr<< " Screened-Parameter larger than 0, it's the index of the varied parameters ! Cannot be negative.  "<<endl;exit(123);}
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
int number_of_parameters=counter_parameters;if(index_variable_parameter >= number_of_parameters){cerr<< " Screened-Parameter too large, it's the index of the varied parameters ! Must be smaller than the number of parameters : "<<number_of_parameters<<endl;exit(123);}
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
string str_bash_sort_command;
for(int i=0;i<number_of_parameters;i++){if(p_start[i]!=p_stop[i]){v_variable_parame_index.push_back(i);}}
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
str_tmp_sorted_file+=argv[3];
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
if(v_row_next[index_variable_parameter]>v_row_curr[index_variable_parameter]){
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
return 0;}

)SENS";

// The compile start_SENS started, until finish_SENS has waited for it.
int compiling = -1;

}  // namespace

void start_SENS() {
  std::ofstream out("SENS.cc", std::ios::trunc);
  out << kSensSource;
  out.close();
  compiling = start_command("g++ SENS.cc -o SENS");
}

void finish_SENS() {
  finish_command(compiling);
  compiling = -1;
}

void write_SENS() {
  start_SENS();
  finish_SENS();
}
