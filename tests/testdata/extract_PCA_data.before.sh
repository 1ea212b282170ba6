# The extraction of both PCA tables as it ran before it became one pass a table, for the
# example network's shape (15 parameters, 3 nodes): awk, sed twice and cat.
awk '!( $16==0  && $17==0  && $18==0 ) {print counter++,$16," " $17," " $18," " }'  RESULTS/SteadyState.dat > tmp_PCA_SteadyState.dat
awk '{if (NR!=0){print counter++, $5," " $6," " $7," " }}'  RESULTS/Sensitivity.dat > tmp_PCA_Sensitivity.dat
sed '/inf/d' tmp_PCA_Sensitivity.dat > tmp_PCA_Sensitivity.dat_tmp_rm_inf
sed '/nan/d' tmp_PCA_Sensitivity.dat_tmp_rm_inf > tmp_PCA_Sensitivity.dat
printf ' A B C\n' > dataheader.txt
cat dataheader.txt tmp_PCA_SteadyState.dat > PCA_SteadyState.dat
cat dataheader.txt tmp_PCA_Sensitivity.dat > PCA_Sensitivity.dat
